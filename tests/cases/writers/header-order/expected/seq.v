`define __RW_MGR_GX 7'h02
`define __RW_MGR_BC 7'h00
`define __RW_MGR_START 7'h01

