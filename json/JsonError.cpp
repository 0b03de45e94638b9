/*
 * Keeps the UTF-16 message and gives runtime_error its UTF-8 form.
 */
#include "JsonError.h"

#include "JsonText.h"

namespace VuzEroz {

EJsonError::EJsonError(std::u16string_view Message)
    : std::runtime_error(Utf16ToUtf8(Message)), FMessage(Message) {}

} // namespace VuzEroz
