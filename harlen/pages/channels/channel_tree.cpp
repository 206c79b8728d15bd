/*
 * Sets up, fills and reads the flat channel lists that the pages share. Each item stores its
 * channel index as data, so a list that leaves out some channels still maps each row to its slot.
 */
#include "harlen/pages/channels/channel_tree.h"

#include <QTreeWidget>

#include "harlen/link/sections/channel_cfg.h"

void SetUpChannelTree(QTreeWidget* tree, QObject* context, std::function<void()> onSelect) {
  if (tree == nullptr) return;
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(false);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  // The selection, not the current item: a mouse press makes the clicked item
  // current before it selects it, and the page must see the channel selected.
  QObject::connect(tree, &QTreeWidget::itemSelectionChanged, context, [onSelect = std::move(onSelect)] { onSelect(); });
}

void FillChannelTree(QTreeWidget* tree, const std::function<bool(int channel)>& listed) {
  if (tree == nullptr) return;
  {
    // Signals are blocked only while the tree is emptied, so onSelect does not run on an empty
    // list; the blocker ends at the brace, so choosing the first item below does signal.
    const QSignalBlocker quiet(tree);
    tree->clear();
  }
  for (int i = 0; i < kNvrChannels; ++i) {
    if (!listed(i)) continue;
    auto* item = new QTreeWidgetItem(tree);
    item->setText(0, QStringLiteral("CAM%1       ").arg(i + 1));
    // With only channels 2 and 5 listed, rows 0 and 1 hold data 2 and 5.
    item->setData(0, Qt::UserRole, i);
  }
  if (tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
}

int SelectedChannel(const QTreeWidget* tree) {
  if (tree == nullptr) return -1;
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  if (selected.isEmpty()) return -1;
  const QTreeWidgetItem* item = selected.first();
  const int channel = item->data(0, Qt::UserRole).toInt();
  // Data outside 0 to 15 counts as no selection.
  return channel >= 0 && channel < kNvrChannels ? channel : -1;
}
