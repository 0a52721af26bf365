// Fits whose step cannot be computed: the linearised model at the start is
// finite, but the Levenberg parameter or the length of the step that fits
// the bound is not, a pass or two in. The engine ends them as a failure
// ("Parameters evaluation error.", the status set, 1.0). The numbers are
// kept to the bit as hex floats: rounded to decimals, the fits run.
#pragma once

#include <cstdint>

#include "mathlib/mathlib.h"

namespace fit_broken_step {

struct Fit {
  const char* what;
  int code;
  int n;
  const double* x;
  const double* y;
  int np;
  double start[8];
  double lambda;
};

// An admittance spectrum of 23 CP points from 3.5 MHz to 2.6 GHz, all
// eight parameters free from a start far off (GLF 2.5e25 S, CHF -58 F,
// Tau1 8e-34 s), from lambda 0.001.
inline constexpr double kCpF[23] = {
    0x1.a76c61b9a6cc3p+21, 0x1.1de093f512f1ap+22, 0x1.820629b8935ddp+22,
    0x1.04a07a19dff01p+23, 0x1.5fed98bdfa737p+23, 0x1.db36a5f57d2ap+23,
    0x1.40d7fd5b094d8p+24, 0x1.b13d613ee9874p+24, 0x1.24813f0c5cf33p+25,
    0x1.8af932b1fbbc1p+25, 0x1.0aab490d136bbp+26, 0x1.68164614083e2p+26,
    0x1.e63b04ade0abep+26, 0x1.48482ea96a091p+27, 0x1.bb48a34b4d6f1p+27,
    0x1.2b493fc994e6bp+28, 0x1.942158db54fffp+28, 0x1.10d9f43ccd1cp+29,
    0x1.706f5f9dd3b18p+29, 0x1.f180c62a4affp+29, 0x1.4fe485435b0c2p+30,
    0x1.c58f81a3db40ep+30, 0x1.32397f9fa0666p+31,
};
inline constexpr double kCpY[23] = {
    0x1.7bc02acf13f8fp-39, 0x1.950cc9bf20c4ep-39, 0x1.6a57ce7d6bb8ep-39,
    0x1.9ec409eae04d7p-39, 0x1.8aef56b4f28ep-39, 0x1.a28c9e8dbd91dp-39,
    0x1.9c0ce1099c111p-39, 0x1.5517fa1af2d0ap-39, 0x1.84f024c401bfep-39,
    0x1.71e2ea13a0052p-39, 0x1.85b14868eaff5p-39, 0x1.9b2cfe0d68775p-39,
    0x1.6c31979d68b84p-39, 0x1.80cbcbf9d3bf6p-39, 0x1.7232d4a1c8aedp-39,
    0x1.5f04a677586fcp-39, 0x1.839775cd22c03p-39, 0x1.649e878632bb7p-39,
    0x1.80bcb9baaae73p-39, 0x1.6d02073fe398dp-39, 0x1.64fd1c5989a5bp-39,
    0x1.9889bb5677fffp-39, 0x1.7148fbf34cef9p-39,
};

// The power model a + b x^c over five points up to 4e212, from a = -1e-273
// and b = c = 0, from lambda 10.
inline constexpr double kPowerX[5] = {0x0p+0, 0x1.63e72676be61bp+701, 0x1.4cb98e2aebecap+702,
                                      0x1.e08de388e6381p+702, 0x1.f299fcf7020f5p+702};
inline constexpr double kPowerY[5] = {0x1.285aef9c8b1c4p+138, -0x1.ecf733865f3bfp+135, 0x1.442217e3e67b4p+135,
                                      -0x1.67203f59bbfb6p+136, 0x1.3abe7c1ef0649p+136};

inline const Fit kFits[] = {
    {"admittance CP from far off", ML_MODEL_CP, 23, kCpF, kCpY, 8,
     {0x0p+0, 0x1.15b92500a7761p-7, 0x1.4d85d480eb4f8p+86, -0x1.ccce4d2eca174p+5,
      0x0p+0, 0x1.10e4b2220827fp-110, 0x0p+0, 0x1.2d40a0708597bp-85}, 0.001},
    {"power model at 1e212", ML_MODEL_POWER, 5, kPowerX, kPowerY, 3, {-0x1.291b9baa8b14dp-907, 0.0, 0.0}, 10.0},
};

}  // namespace fit_broken_step
