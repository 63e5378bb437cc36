// The module "zil": the toolkit's unit generators, as scripts see them.
#pragma once

namespace murvo {

struct Murvo_DL_Query;

namespace zil {

/// Stops at the first class that is refused, and then returns false.
bool zil_query(Murvo_DL_Query* query);

}  // namespace zil
}  // namespace murvo
