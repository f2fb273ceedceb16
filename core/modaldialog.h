#pragma once
// Runs a dialog of the program through the prompt in force (core/userprompt.h),
// as exec() would answer: QDialog::Accepted, or QDialog::Rejected also when no
// dialog could be shown (batch mode, a test that gives no answer), which reads
// as Cancel.

class QDialog;

int RunModalDialog(QDialog& qDialog);
