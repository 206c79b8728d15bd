// While the device list ("DevInfo.xml") could not be read, the program runs
// without devices. An unread list is not an empty one: the files that name
// devices (the record schemes, the panes shown last, the patrol plans, the
// broadcast list, the TV wall, the maps) are held, kept on disk as they were,
// so that nothing derived from the empty list is written over them, neither
// at a save nor at the exit. What still names a device in them is not
// forgotten when they are read either: the stores keep it in memory as the
// file holds it. The unread list itself stays where it is (its copy kept
// aside once): every start reads it again, finds it unread and holds again.
//
// The hold ends when the operator saves a device list himself (a device
// added, changed or removed, a group changed on the device page), and only
// once he answered the question that says what the other stores will then
// forget: every change that writes a device list passes one place that asks
// it (UnreadListReplaceAnswer, taken by SaveDevInfoAsChanged), and no device
// list is written in place of the unread one without that answer.
// Before that list is written, each held file is kept aside byte for byte
// ("<file>.bad", or ".bad.2" ... when that name is taken, as every copy of a
// file that could not be used; an earlier copy of the same bytes is kept
// instead of a new one), so that the damaged list's copy and these copies put
// back give everything back as it was. A stop before the list is written
// finds the unread list at the next start (held again); a stop after it
// finds the held files as they were, and each store forgets what the new
// list does not hold when it reads its file. Once the change is made, the
// stores follow the list and are written (whoever made the change takes the
// hold's end: TakeDeviceStoreHoldEnd).
#pragma once

#include <functional>
#include <string>
#include <vector>

// Holds the files; `deviceListCopy` is where the device list that could not
// be read was kept aside ("" when no copy could be made).
void HoldDeviceStores(const std::string& deviceListCopy = std::string());
void ReleaseDeviceStores();
bool DeviceStoresHeld();

// Whether `path` is one of the files that name devices and they are held now.
bool IsHeldDeviceStore(const std::string& path);

// Whether `path` is the device list and it is held: no list is written in
// its place but the one the operator agreed to (UnreadListReplaceAnswer).
bool IsHeldDeviceList(const std::string& path);

// The copy of the device list that could not be read, as HoldDeviceStores
// was told ("" when none was kept, or nothing is held).
std::string HeldDeviceListCopy();

// The question before a device list takes the place of the unread one (the
// device page shows it: true for OK). Set by its `owner`, which takes it
// away again with a null `ask`; the owner set last asks.
void SetUnreadListReplaceAsker(const void* owner, std::function<bool()> ask);

// The operator's answer for one change that writes a device list, asked when
// it begins (before anything is locked or written), when the files are held
// and a list can be written in place of the unread one (a list that cannot be
// read at all is not written over: nothing to ask). Cancelled(): he answered
// Cancel, or nobody could ask; nothing is to change. A change made inside
// another's takes its answer. While an answer OK lives, SaveDevInfo may end
// the hold (once); before and after, it writes no list in place of the unread one.
class UnreadListReplaceAnswer {
 public:
  UnreadListReplaceAnswer();
  ~UnreadListReplaceAnswer();
  UnreadListReplaceAnswer(const UnreadListReplaceAnswer&) = delete;
  UnreadListReplaceAnswer& operator=(const UnreadListReplaceAnswer&) = delete;
  bool Cancelled() const { return cancelled_; }

 private:
  bool cancelled_ = false;
};
// Whether the change under way may write a list in place of the unread one.
bool UnreadListReplaceAgreed();

// The first device list saved while held (SaveDevInfo): each held file that
// is there is first kept beside itself byte for byte (fileapi::KeepAside);
// the copies' paths. False when a file could not be read or copied: the list
// is not to be written (the hold goes on; the copies made stay, and a later
// try keeps them instead of making new ones).
bool SetHeldStoresAside(std::vector<std::string>* copies);
// The list was written: the hold ends, the copies are logged and kept for
// HeldStoreCopies and TakeDeviceStoreHoldEnd.
void EndDeviceStoreHold(const std::vector<std::string>& copies);

// The copies made when the hold last ended.
std::vector<std::string> HeldStoreCopies();

// Once the change that ended the hold is made (its records in the list): true
// once, with the copies made, for the one who then makes every store follow
// the new list and tells the operator. False when no hold ended since.
bool TakeDeviceStoreHoldEnd(std::vector<std::string>* copies);
