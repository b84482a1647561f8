// Key code names for every screen: ui::key_f1, ui::key_page_down, ui::alt_letter_key('x').
#pragma once

#include "platform/key_codes.h"

namespace ui {
using namespace platform::keys;
} // namespace ui
