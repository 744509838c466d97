`define __RW_MGR_ONLY 7'h00

