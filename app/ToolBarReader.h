#pragma once
// Qt names a tool bar for screen readers by its window title, fixed when a
// reader first asks: the main window's bar would be heard as its object name,
// or in the language of that moment after a switch. Once this is installed, a
// tool bar is heard by its accessible name, which follows the language.

void HearToolBarsByName();
