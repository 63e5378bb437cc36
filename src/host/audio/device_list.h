// The listing of audio devices, which `Digitalio::probe` prints.
#pragma once

#include <RtAudio.h>

namespace murvo {

void print(const RtAudio::DeviceInfo& device);

}  // namespace murvo
