/*
 * Passes notices from posting threads to the serving thread in the order they came, and picks the
 * back end that callers of hid_services get.
 */
#include "platform/hid/hid_services.h"

namespace murvo {
namespace {

HidServices g_no_devices;
HidServices* g_plugged_in = nullptr;

}  // namespace

void HidRunLoop::post(Notice notice) {
    std::scoped_lock lock(mutex_);
    notices_.push_back(notice);
    posted_.notify_one();
}

std::optional<HidRunLoop::Notice> HidRunLoop::next(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // The condition is tested before the clock, so a queued notice is delivered even after the
    // deadline.
    if (!posted_.wait_until(lock, deadline, [this] { return !notices_.empty(); })) return std::nullopt;
    const Notice notice = notices_.front();
    notices_.pop_front();
    // The stop has been taken off the queue by now; notices behind it stay for later calls.
    if (notice.kind == Notice::kStopped) return std::nullopt;
    return notice;
}

HidServices& hid_services() {
    return g_plugged_in ? *g_plugged_in : g_no_devices;
}

void set_hid_services(HidServices* services) {
    g_plugged_in = services;
}

}  // namespace murvo
