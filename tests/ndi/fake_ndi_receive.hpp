#pragma once

// The stand-in runtime's sending side tells its receiving side about sources
// and frames (see fake_ndi_receive.cpp).

#include "ndi_abi.hpp"

void fake_ndi_source_created(void* instance, const char* name);
void fake_ndi_source_destroyed(void* instance);
void fake_ndi_source_sent(void* instance, const barsmith::ndi::NdiVideoFrameV2& frame);
