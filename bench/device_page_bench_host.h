// The main window as the device page sees it in a benchmark: device trees that
// the page rebuilds as the main window's are rebuilt, and the controls it
// hands out.
#pragma once

#include <QTreeWidget>
#include <memory>
#include <vector>

#include "settings/devices/device_page_host.h"
#include "shell/device_tree/dev_tree.h"

class BenchHost : public CDevicePageHost {
 public:
  BenchHost(int trees, DevControls controls) : m_controls(controls) {
    for (int i = 0; i < trees; ++i) m_trees.push_back(std::make_unique<QTreeWidget>());
  }
  void RefreshDevList() override {
    for (auto& tree : m_trees) CDevTree::GetInstance()->InitDevTree(tree.get(), FALSE);
  }
  DevControls GetDevControls() override { return m_controls; }

 private:
  DevControls m_controls;
  std::vector<std::unique_ptr<QTreeWidget>> m_trees;
};
