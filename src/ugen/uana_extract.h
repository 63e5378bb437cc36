// The module "extract": FeatureCollector, Centroid, Flux, RMS, RollOff, AutoCorr, XCorr and ZeroX.
#pragma once

namespace murvo {

struct Murvo_DL_Query;

bool extract_query(Murvo_DL_Query* query);

}  // namespace murvo
