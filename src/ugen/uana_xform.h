// The module "xform": FFT, IFFT, Flip, pilF, DCT, IDCT and the window shapes of Windowing.
#pragma once

namespace murvo {

struct Murvo_DL_Query;

bool xform_query(Murvo_DL_Query* query);

}  // namespace murvo
