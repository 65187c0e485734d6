#pragma once

#include "store/bank.h"

class AccountGrid;
class QWidget;
class ReportTable;

// The account window's reports of one bank: its list as the grid shows it, printed or exported,
// and one account with its statement lines. Every page is headed by the bank's name.
class AccountReports
{
public:
    static ReportTable list(const AccountGrid *grid);
    // Print preview of the list; says so when there is nothing to print.
    static void previewList(const Bank &bank, const AccountGrid *grid, QWidget *parent);
    // Print preview of the grid's current account with the given statement lines.
    static void previewAccount(const Bank &bank, const AccountGrid *grid, const ReportTable &lines,
                               QWidget *parent);
    // The same with the account's statement lines read from the bank's table.
    static void previewAccount(const Bank &bank, const AccountGrid *grid, QWidget *parent);
    static void exportList(const Bank &bank, const AccountGrid *grid, QWidget *parent);
};
