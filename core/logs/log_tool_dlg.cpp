/*
 * Builds the panel from dialog template IDD under the given parent.
 */
#include "core/logs/log_tool_dlg.h"

CLogToolDlg::CLogToolDlg(QWidget* parent) : CDialog(IDD, parent) {}
