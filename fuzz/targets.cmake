# SPDX-License-Identifier: MIT
# The fuzz targets and the layer each checks, for the fuzz build, the tests
# that replay each target's corpus and fuzz/run.sh.
set(LCM_FUZZ_TARGETS arith factor factor128 number dialogue cli)
set(LCM_FUZZ_LAYER_arith arith)
set(LCM_FUZZ_LAYER_factor factor)
set(LCM_FUZZ_LAYER_factor128 factor)
set(LCM_FUZZ_LAYER_number cli)
set(LCM_FUZZ_LAYER_dialogue dialogue)
set(LCM_FUZZ_LAYER_cli cli)
