#include "intake/decoder.h"

void Decoder::DecodeExtendedSquitter(int /*kind*/) {}
