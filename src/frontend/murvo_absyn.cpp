#include "frontend/murvo_absyn.h"

#include "base/murvo_errmsg.h"

namespace murvo {

const char* howmuch2str(te_HowMuch how_much) {
    switch (how_much) {
    case te_do_all: return "ALL";
    case te_do_classes_only: return "CLASSES_ONLY";
    case te_do_no_classes: return "ALL_EXCEPT_CLASSES";
    }
    return "[INVALID]";
}

bool verify_array(const a_Array_Sub_& array) {
    switch (array.err_num) {
    case ae_array_ok: return true;
    case ae_array_inner_list: EM_error2(array.line, "invalid format for array init [...][...]..."); break;
    case ae_array_partly_empty: EM_error2(array.line, "partially empty array init [...][]..."); break;
    }
    return false;
}

}  // namespace murvo
