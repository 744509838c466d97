/*
Copyright (C) 2026 Tessaro. All rights reserved.

SPDX-License-Identifier:    BSD-3-Clause

Redistribution and use in source and binary forms, with or without
modification, are permitted provided that the following conditions are met:
    * Redistributions of source code must retain the above copyright
      notice, this list of conditions and the following disclaimer.
    * Redistributions in binary form must reproduce the above copyright
      notice, this list of conditions and the following disclaimer in the
      documentation and/or other materials provided with the distribution.
    * Neither the name of the copyright holder nor the
      names of its contributors may be used to endorse or promote products
      derived from this software without specific prior written permission.

THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS" AND
ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED
WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE
DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR CONTRIBUTORS BE LIABLE FOR
ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES
(INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES;
LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND
ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT
(INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS
SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.
*/
#include "sequencer_defines.h"
#include "cas_types.h"
#if QRV_COMPAT_MODE || ENABLE_INST_ROM_WRITE
const cas_u32 inst_rom_init_size = 65;
const cas_u32 inst_rom_init[65] = 
{
	0x30601,
	0x30601,
	0x30618,
	0x30619,
	0x30617,
	0x30616,
	0x3061a,
	0x28600,
	0x600,
	0x8601,
	0x30614,
	0x30615,
	0x28600,
	0x30602,
	0xf8c,
	0xe0c,
	0x30603,
	0xf0d,
	0xe8d,
	0x30604,
	0xf8e,
	0xe0e,
	0x30605,
	0xf0f,
	0xe8f,
	0x30614,
	0x28600,
	0x30602,
	0x3606,
	0x1b606,
	0x30603,
	0x3607,
	0x1b607,
	0x30604,
	0x3608,
	0x1b608,
	0x30605,
	0x3609,
	0x1b609,
	0x30614,
	0x28600,
	0x30602,
	0xf0c,
	0xe8c,
	0x5646,
	0x2564b,
	0x30613,
	0x28600,
	0x3061d,
	0x6e12,
	0x1ee12,
	0x1646,
	0x28600,
	0x30605,
	0xe91,
	0x1609,
	0x30614,
	0x28600,
	0x30602,
	0xf90,
	0x160a,
	0x28600,
	0x38600,
	0x38600,
	0x3861e
};
#endif
