#pragma once

#include "store/bank.h"

class QWidget;

// The one way to a bank's account list, whichever window leads there.
class AccountListOpener
{
public:
    // Opens this bank's account list modally once its account table is found; a warning over
    // parent says so when it is not. Throws AppError for a code that cannot name the bank's
    // tables. False when nothing opened.
    static bool open(const Bank &bank, QWidget *parent);
    // A bank remembered without name or code is a fault of the data: the error handler says so.
    static void requireComplete(const Bank &bank);
    // Whether the bank's account table is there; warns over parent when it is not.
    static bool tableFound(const Bank &bank, QWidget *parent);
};
