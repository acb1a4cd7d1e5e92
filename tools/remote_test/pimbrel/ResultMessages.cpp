/*
 * Turns a result code of the remote-control library into the text and caption of a message box for
 * the test window. It is a single switch over the codes defined in farrowmede.h and keeps no
 * state.
 */
#include "ResultMessages.h"

#include "farrowmede.h"

namespace pimbrel {

// Each named code gets a fixed pair. The default branch returns nothing, so 0 and any code not
// listed below produce no message, and the caller can take that as "show no box".
std::optional<ResultMessage> MessageForResult(int code) {
    // This caption is shared by every listed code except the end-of-list one.
    const char* error = "Error";
    switch (code) {
        // This is the only code with the caption "Warning" instead of "Error": reaching the end of
        // the registers list is reported, but not as an error.
        case FM_END_OF_LIST: return ResultMessage{"End of registers list", "Warning"};
        case FM_CSV_NOT_FOUND: return ResultMessage{"FARROWMEDE.CSV not found!", error};
        case FM_CSV_WRONG: return ResultMessage{"Wrong FARROWMEDE.CSV file", error};
        case FM_BUFFER_TOO_SHORT: return ResultMessage{"Return buffer is too short", error};
        case FM_NO_SUCH_DEVICE: return ResultMessage{"No such device name", error};
        case FM_NO_SUCH_REGISTER: return ResultMessage{"No such register name", error};
        case FM_CANNOT_CONNECT:
            return ResultMessage{"Can't connect. No DLL or port already used by another application", error};
        case FM_TIMEOUT: return ResultMessage{"Timeout waiting for device answer", error};
        case FM_READ_ONLY: return ResultMessage{"Register is read only", error};
        case FM_NOT_NONVOLATILE: return ResultMessage{"Register is not NonVolatile", error};
        case FM_ABOVE_UPPER_LIMIT: return ResultMessage{"Attempt to set value above allowed upper limit", error};
        case FM_BELOW_BOTTOM_LIMIT: return ResultMessage{"Attempt to set value bolow allowed bottom limit", error};
        case FM_NOT_ALLOWED_VALUE: return ResultMessage{"No such value in allowed values list", error};
        case FM_NOT_LOGGED: return ResultMessage{"Register is not being logged", error};
        case FM_LOG_TOO_BIG: return ResultMessage{"Not enough memory to allocate such big log queue", error};
        case FM_LOG_EMPTY: return ResultMessage{"Log is empty", error};
        case FM_ALREADY_CONNECTED: return ResultMessage{"Already connected", error};
        case FM_NOT_CONNECTED: return ResultMessage{"Not yet connected", error};
        case FM_LOG_OVERFLOW: return ResultMessage{"Log overflow was detected", error};
        default: return std::nullopt;
    }
}

}  // namespace pimbrel
