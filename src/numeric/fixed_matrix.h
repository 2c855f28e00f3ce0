// Double matrices of at most 8 x 8 as plain values: no pointers, no allocation, re-entrant.
#pragma once

#include "adas/fixed_matrix.h"

namespace qm {

/// Only the top-left `rows` x `cols` entries mean anything.
using ::__QM_MAT__;

inline constexpr int kFixedMatrixCapacity = 8;
static_assert(sizeof(__QM_MAT__::data) ==
              sizeof(double) * kFixedMatrixCapacity * kFixedMatrixCapacity);

/// Sets the size, limited to the capacity, and clears the entries.
void matSet(__QM_MAT__* m, int rows, int cols);
/// m = q * identity, at its current size.
void matSetIndenQ(__QM_MAT__* m, float q);

// These set the size of their output.

void matCopy(const __QM_MAT__* source, __QM_MAT__* destination);
/// `b` must not be `a`.
void matTrans(const __QM_MAT__* a, __QM_MAT__* b);
/// 1, or 0 with `c` untouched when the sizes differ.
int matAdd(const __QM_MAT__* a, const __QM_MAT__* b, __QM_MAT__* c);
int matSub(const __QM_MAT__* a, const __QM_MAT__* b, __QM_MAT__* c);
void matScale(const __QM_MAT__* a, float factor, __QM_MAT__* b);
/// c = a * b; `c` must be neither operand, and stays untouched when their sizes do not fit.
/// Always 0.
int matMul(const __QM_MAT__* a, const __QM_MAT__* b, __QM_MAT__* c);
/// The lower-triangular `l` with l * l' = a, from the lower triangle of `a`. Always 1: a matrix
/// that is not positive definite shows as non-finite entries.
int matCholesky(const __QM_MAT__* a, __QM_MAT__* l);

// These work by cofactor expansion, at a cost of n!, and leave the size of their output alone.

/// Determinant of the top-left n x n entries; 0 for an empty block.
double _getA(const double (*block)[kFixedMatrixCapacity], int n);
double getDeterminant(const __QM_MAT__* m);
/// The adjugate; `b` must not be `a`.
void matStar(const __QM_MAT__* a, __QM_MAT__* b);
/// 1, or 0 with `b` untouched when the determinant is exactly zero.
int matInverse(const __QM_MAT__* a, __QM_MAT__* b);

/// Prints nothing: a place for a breakpoint.
inline void printMat(const __QM_MAT__* /*m*/) {}

}  // namespace qm
