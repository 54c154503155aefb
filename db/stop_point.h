#pragma once

namespace molvik {

// Marks a point in database creation and schema upgrade where a stop must be
// recoverable: after each statement and after each commit. With
// MOLVIK_STOP_AFTER_STATEMENTS=k in the environment the process kills itself
// at the k-th point, the way a power cut or a killed process stops it; the
// tests use this to prove that every stop is finished by the next run.
// Without the variable this only counts.
void stopPoint();

}  // namespace molvik
