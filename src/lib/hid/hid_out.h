// The place of output-only human-interface devices. No driver serves them, and scripts do not see them.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "lib/hid/hid_msg.h"

namespace murvo {

struct PhyHidDevOut {};

class HidOutManager {
public:
    static PhyHidDevOut& open(int number) { return the_phouts[number]; }

private:
    static inline std::map<int, PhyHidDevOut> the_phouts;
};

class HidOut {
public:
    bool open(int number) {
        device_ = &HidOutManager::open(number);
        number_ = number;
        return true;
    }
    bool close() { return std::exchange(device_, nullptr) != nullptr; }
    bool send(const HidMsg&) const { return false; }

    bool good() const { return device_ != nullptr; }
    int num() const { return good() ? number_ : -1; }
    std::string name() const { return ""; }

    bool quiet = false;

private:
    PhyHidDevOut* device_ = nullptr;
    int number_ = 0;
};

}  // namespace murvo
