// The module "Math": the class of that name, with its functions and constants.
#pragma once

namespace murvo {

struct Murvo_DL_Query;

bool libmath_query(Murvo_DL_Query* query);

}  // namespace murvo
