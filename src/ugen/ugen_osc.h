// The module "osc": declares the oscillators and the wavetable generators to the language.
#pragma once

namespace murvo {

struct Murvo_DL_Query;

bool osc_query(Murvo_DL_Query* query);
/// The wavetable generators, which `osc_query` declares last.
bool genX_query(Murvo_DL_Query* query);

}  // namespace murvo
