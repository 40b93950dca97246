// The fault shim (tests/faults/fault_shim.cpp), preloaded into the program: the environment that
// makes one of its file calls fail or slow down, or stands in for its random source.
import path from 'node:path';
import { binDir } from './harness.mjs';

export const SHIM = path.join(binDir, 'tests', 'fault_shim.so');

// The sanitizers' runtime then no longer comes first among the libraries; it works all the same.
export function faultEnv(settings = {}) {
  return { LD_PRELOAD: SHIM, ASAN_OPTIONS: 'detect_leaks=0:verify_asan_link_order=0', ...settings };
}
