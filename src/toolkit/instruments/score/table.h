// A lookup table from a file of big-endian doubles, read with linear interpolation.
#pragma once

#include <string>
#include <vector>

#include "toolkit/zil.h"

namespace murvo::zil {

class Table final : public Zil {
public:
    /// Throws `ZilError` when the file cannot be opened.
    explicit Table(const std::string& fileName);

    /// An index outside the table is reported and gives the nearer end. An empty table gives 0.
    double tick(double index);

    long getLength() const { return std::ssize(entries_); }
    double lastOut() const { return lastOutput_; }

private:
    std::vector<double> entries_;
    double lastOutput_ = 0.0;
};

}  // namespace murvo::zil
