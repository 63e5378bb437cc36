/*
 * Loads a whole file of doubles into memory and reads between them. The constructor fills the
 * entries once, and tick then interpolates and remembers its result for lastOut.
 */
#include "toolkit/instruments/score/table.h"

#include <filesystem>
#include <fstream>

#include "base/byte_order.h"
#include "base/util_string.h"

namespace murvo::zil {

Table::Table(const std::string& fileName) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(fileName, error);
    if (error) {
        handleError("[murvo](via Table): Couldn't stat or find file (" + fileName + ").",
                    ZilError::FILE_MISSING);
    }
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        handleError("[murvo](via Table): Couldn't open or find file (" + fileName + ").",
                    ZilError::FILE_MISSING);
    }
    char bytes[sizeof(double)];
    // Only whole entries count: a file of 20 bytes gives two, and the last 4 bytes are left out.
    while (entries_.size() < size / sizeof bytes && file.read(bytes, sizeof bytes)) {
        entries_.push_back(load_bytes<double>(bytes, std::endian::big));
    }
}

double Table::tick(double index) {
    if (entries_.empty()) return 0.0;
    if (index > getLength() - 1) {
        warn("Table: Index (%g) exceeds table length ... sticking at end!", index);
        return lastOutput_ = entries_.back();
    }
    // Written as a negation so that NaN, which passes the check above, ends here too and never
    // becomes an array index.
    if (!(index >= 0)) {
        warn("Table: Index (%g) is less than zero ... setting to zero!", printable(index));
        return lastOutput_ = entries_.front();
    }
    const auto whole = static_cast<size_t>(index);
    const double fraction = index - whole;
    lastOutput_ = entries_[whole];
    // On a whole index the next entry isn't touched, which matters at the last one. Between 2 and
    // 4, a fraction of 0.25 gives 2.5.
    if (fraction > 0) lastOutput_ += (entries_[whole + 1] - entries_[whole]) * fraction;
    return lastOutput_;
}

}  // namespace murvo::zil
