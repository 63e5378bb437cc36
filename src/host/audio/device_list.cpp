/*
 * Prints what RtAudio reports about each audio device: `Digitalio::probe` walks the devices with
 * an RtAudio instance of its own, leaving the driver's stream and settings alone, and hands each
 * one to `print`.
 */
#include "host/audio/device_list.h"

#include "base/murvo_errmsg.h"
#include "host/audio/digitalio.h"

namespace murvo {
namespace {

// Pairs each RtAudio format flag with its label. `nativeFormats` is a set of these bits, so one
// device can match several rows.
constexpr struct {
    RtAudioFormat bit;
    const char* name;
} kFormats[] = {
    {RTAUDIO_SINT8, " 8-bit int"},  {RTAUDIO_SINT16, "16-bit int"},    {RTAUDIO_SINT24, "24-bit int"},
    {RTAUDIO_SINT32, "32-bit int"}, {RTAUDIO_FLOAT32, "32-bit float"}, {RTAUDIO_FLOAT64, "64-bit float"},
};

}  // namespace

void print(const RtAudio::DeviceInfo& device) {
    EM_error2b(0, "device name = \"%s\"", device.name.c_str());
    EM_error2b(0, "probe [%s] ...", device.probed ? "success" : "failed");
    // A failed probe leaves the other fields without meaning, so only the name and the result are
    // printed.
    if (!device.probed) return;

    EM_error2b(0, "# output channels = %d", device.outputChannels);
    EM_error2b(0, "# input channels  = %d", device.inputChannels);
    EM_error2b(0, "# duplex Channels = %d", device.duplexChannels);
    EM_error2b(0, "default device = %s", device.isDefaultOutput || device.isDefaultInput ? "YES" : "NO");

    EM_error2b(0, device.nativeFormats ? "natively supported data formats:"
                                       : "no natively supported data formats(?)!");
    for (const auto& format : kFormats) {
        if (device.nativeFormats & format.bit) EM_error2b(0, "  %s", format.name);
    }

    EM_error2b(0,
               device.sampleRates.empty() ? "no supported sample rates found!" : "supported sample rates:");
    for (const unsigned rate : device.sampleRates) EM_error2b(0, "  %d Hz", rate);
}

void Digitalio::probe() {
    try {
        RtAudio library;
        const unsigned count = library.getDeviceCount();
        EM_error2b(0, "found %d device(s) ...", count);
        // Numbers start at 1 to match `m_dac_n` and `m_adc_n`, where 0 means the default device.
        // RtAudio's device 0 is listed as dac1.
        for (unsigned number = 1; number <= count; ++number) {
            const RtAudio::DeviceInfo device = library.getDeviceInfo(number - 1);
            EM_error2b(0, "------( murvo -- dac%d )---------------", number);
            print(device);
            if (number < count) EM_error2b(0, "%s", "");
        }
    } catch (const RtAudioError& error) {
        // An error ends the listing, and devices already printed stay.
        EM_error2b(0, "%s", error.what());
    }
}

}  // namespace murvo
