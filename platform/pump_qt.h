#pragma once
// Installs the Qt event loop as the libraries' message pump, so that long
// library operations keep the windows responsive.
void velamor_install_message_pump();
