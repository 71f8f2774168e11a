// Must not build: the core libraries have no Qt Widgets include directory,
// so window code cannot slip into them.  Built with KV_LAYER_CONTROL (the
// same file without the offending include) it must build, which shows that
// the include alone makes the difference.
#include <QImage>
#include <QTcpServer>

#include "intake/decoder.h"
#include "links/decoder_link.h"
#include "platform/serial_port.h"

#ifndef KV_LAYER_CONTROL
#include <QWidget>
#endif

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::links;

int kv_layers_core_includes_widgets()
{
    return static_cast<int>(sizeof(DecoderLink) + sizeof(Decoder) + sizeof(QImage));
}
