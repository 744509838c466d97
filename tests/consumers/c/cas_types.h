/* The tests' stand-in for the firmware's type header. */
#ifndef CAS_TYPES_H
#define CAS_TYPES_H
#include <stdint.h>
typedef uint32_t cas_u32;
#endif
