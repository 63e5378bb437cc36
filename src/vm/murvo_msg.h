// Control messages: how the world outside asks the machine to add, remove and replace shreds.
#pragma once

#include <string>
#include <vector>

#include "vm/shreduler.h"

namespace murvo {

/// The numbers are those of the command protocol.
enum Murvo_Msg_Type : uint32_t {
    MSG_ADD = 1,
    MSG_REMOVE = 2,
    MSG_REMOVEALL = 3,
    MSG_REPLACE = 4,
    MSG_STATUS = 5,
    MSG_KILL = 7,
    MSG_TIME = 8,
    MSG_RESET_ID = 9,
};

struct Murvo_Msg {
    /// As the `param` of a remove message.
    static constexpr uint32_t kMostRecent = 0xFFFFFFFF;
    /// The result of the messages that name no shred.
    static constexpr int32_t kNoResult = -16;

    uint32_t type = 0;
    uint32_t param = 0;                 ///< a shred id
    Murvo_VM_Code* code = nullptr;      ///< what to add, or to replace with
    Ref<Murvo_VM_Shred> shred{};        ///< an initialized shred to run instead of `code`
    Murvo_VM_Status* status = nullptr;  ///< filled by a status message that asks for a reply
    bool reply = false;                 ///< hand the message back through `get_reply`
    int32_t reply_value = 0;
    std::vector<std::string> args{};
};

}  // namespace murvo
