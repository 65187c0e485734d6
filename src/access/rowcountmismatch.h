#pragma once

#include "store/apperror.h"

// A table whose rows read are not the rows its file declares: damage, or a count the file left
// stale. The import refuses it unless told to take the rows as read.
class RowCountMismatch : public AppError
{
public:
    using AppError::AppError;
};
