/*
 * Holds the program's single set of login values, built on first use.
 */
#include "loginvalues.h"

LoginValues& login()
{
    static LoginValues values;
    return values;
}
