/*
 * Compiles the moving-average filter once for each type the header declares extern.
 */
#include "data/Filter.h"

template class Filter<unsigned short>;
template class Filter<unsigned int>;
template class Filter<int>;
template class Filter<double>;
