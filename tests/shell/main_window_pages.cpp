/*
 * Lists the main window's pages by name, each with a function that brings a shown CVistarelDlg to
 * that page the way a user would, by clicking navigation and panel buttons. The six configuration
 * entries open the configuration module and then a page by its code, through ConfigPage.
 */
#include "tests/shell/main_window_pages.h"

#include <QCoreApplication>

#include "alarm_map_wall/alarm/alarm_list_dlg.h"
#include "live/ptz/ptz_dlg.h"
#include "records/search/search_rec_dlg.h"
#include "shell/config_manager/cfg_manager_dlg.h"
#include "shell/main_window/vistarel_dlg.h"
#include "shell/navigation/page_dlg.h"

namespace {

// Builds a configuration entry: the navigation bar's configuration button first, then the page
// given by `code` (0 to 4 in the list below).
MainWindowPage ConfigPage(const char* name, int code) {
  return {name, [code](CVistarelDlg& dlg) {
            dlg.m_pPageDlg->OnBnClickedConfig();
            dlg.ShowCfgPage(code);
          }};
}

}  // namespace

const std::vector<MainWindowPage>& MainWindowPages() {
  // A function-local static, so the list is built on the first call and every caller gets the same
  // vector.
  static const std::vector<MainWindowPage> pages = {
      {"live view with the PTZ panel",
       [](CVistarelDlg& dlg) {
         dlg.m_pPageDlg->OnBnClickedVideo();
         // The PTZ button is clicked only while its panel is hidden, so running the entry when the
         // panel is already shown clicks nothing.
         if (!dlg.m_pPTZDlg->isVisible()) dlg.OnBnClickedPtz();
       }},
      {"live view with the alarm list",
       [](CVistarelDlg& dlg) {
         dlg.m_pPageDlg->OnBnClickedVideo();
         if (!dlg.m_pAlarmListDlg->isVisible()) dlg.OnBnClickedAlarmList();
       }},
      {"record query",
       [](CVistarelDlg& dlg) {
         dlg.m_pPageDlg->OnBnClickedRecord();
         // Both record entries open the record module; they differ only in the search mode button
         // pressed afterwards.
         dlg.m_pSearchRecDlg->OnBnClickedBtnFileMode();
       }},
      {"record query by time",
       [](CVistarelDlg& dlg) {
         dlg.m_pPageDlg->OnBnClickedRecord();
         dlg.m_pSearchRecDlg->OnBnClickedBtnTimeMode();
       }},
      {"alarm query", [](CVistarelDlg& dlg) { dlg.m_pPageDlg->OnBnClickedAlarm(); }},
      {"TV wall", [](CVistarelDlg& dlg) { dlg.m_pPageDlg->OnBnClickedTVWall(); }},
      {"map", [](CVistarelDlg& dlg) { dlg.m_pPageDlg->OnBnClickedMap(); }},
      ConfigPage("device configuration", 0),
      ConfigPage("user configuration", 1),
      ConfigPage("record configuration", 2),
      {"record-scheme details",
       [](CVistarelDlg& dlg) {
         dlg.m_pPageDlg->OnBnClickedConfig();
         dlg.ShowCfgPage(2);
         // The details button of the record configuration page, code 2, which must be shown first.
         dlg.m_pCfgManagerDlg->OnBnClickedDetail();
       }},
      ConfigPage("remote configuration", 3),
      ConfigPage("maintenance", 4),
  };
  return pages;
}
