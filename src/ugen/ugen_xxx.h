// The module "xxx": declares the stereo classes, the basic generators, the effects and the samplers.
#pragma once

namespace murvo {

struct Murvo_DL_Query;

/// Sets `g_t_dac` and `g_t_adc`, without which the machine cannot start.
bool xxx_query(Murvo_DL_Query* query);
/// The live sampler, which `xxx_query` declares last.
bool lisa_query(Murvo_DL_Query* query);

}  // namespace murvo
