// The module "filter": declares the two-pole filters, `BiQuad` and `Teabox` to the language.
#pragma once

namespace murvo {

struct Murvo_DL_Query;

bool filter_query(Murvo_DL_Query* query);

}  // namespace murvo
