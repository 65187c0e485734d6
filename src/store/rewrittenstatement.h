#pragma once

#include <QString>

// A catalogue entry's bank-list statement as a conversion rewrote it, and whether the result
// runs where it went.
struct RewrittenStatement
{
    QString entry; // the catalogue entry's name
    QString before;
    QString after;
    QString error; // empty when it runs
};
