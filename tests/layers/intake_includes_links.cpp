// Must not build: the intake sits below the links, so no links header is on
// its include roots.  Built with KV_LAYER_CONTROL (the same file without the
// offending include) it must build, which shows that the include alone makes
// the difference.
#include "intake/decoder.h"
#include "platform/serial_port.h"

#ifndef KV_LAYER_CONTROL
#include "links/decoder_link.h"
#endif

using namespace korvantis::platform;
using namespace korvantis::intake;

int kv_layers_intake_includes_links()
{
    return static_cast<int>(sizeof(Decoder));
}
