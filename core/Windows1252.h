#pragma once

#include "Texto.h"

#include <string_view>

namespace orlaveta {

// The character a Windows-1252 byte stands for. The five codes the code page leaves unassigned
// (81, 8D, 8F, 90, 9D) map to the C1 control of the same number, as Windows itself does.
char32_t DesdeWindows1252(unsigned char byte);
Texto DesdeWindows1252(std::string_view bytes);

} // namespace orlaveta
