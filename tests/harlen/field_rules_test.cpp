// Every field of every section, made odd in every way its rule names
// (odd_fields.h), through its section's loader and writer: that field alone is
// not read, every other field is read as the NVR sent it, the section goes
// back to the NVR as the NVR had it, and an edit of another field reaches the
// NVR with the odd field still as the NVR had it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "harlen/link/sections/field_rules.h"
#include "harlen/link/sections/harlen_loader.h"
#include "harlen/link/sections/harlen_save_string.h"
#include "harlen/link/sections/loaded_sections.h"
#include "harlen/link/xml/section_xml.h"
#include "nvr_config_diff.h"
#include "odd_fields.h"

namespace {

using odd_fields::OddForm;

// A section's record as its loader left it: its bytes (the sets of fields
// not read cleared out of them), the ranges of those fields, and the text
// the writer makes of it.
struct Loaded {
  std::vector<unsigned char> bytes;
  std::vector<std::pair<size_t, size_t>> unread;
  std::string written;
};

// A set of fields not read, and the part of the record its ranges count from.
struct Marks {
  const UnreadFields* set;
  const void* part;
};

template <class Record>
void Take(Loaded& out, const Record& record, const std::vector<Marks>& sets) {
  const auto* first = reinterpret_cast<const unsigned char*>(&record);
  out.bytes.assign(first, first + sizeof record);
  for (const Marks& marks : sets) {
    std::memset(out.bytes.data() + FieldOffset(record, *marks.set), 0, sizeof *marks.set);
    const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(marks.part) - first);
    marks.set->ForEachRange([&](size_t offset, size_t size) { out.unread.emplace_back(at + offset, size); });
  }
}

// Loads `text` as the section whose root element is `root`.
Loaded Load(const std::string& root, const std::string& text) {
  TiXmlDocument doc;
  EXPECT_TRUE(ParseXmlText(text, doc)) << text;
  const TiXmlElement* e = doc.RootElement();
  CHarlenLoader loader;
  CHarlenSaveString saver;
  Loaded out;
  const auto load = [&](auto record, auto loadInto, auto save, auto sets) {
    loadInto(*record);
    Take(out, *record, sets(*record));
    save(*record, out.written);
  };
  const auto one = [](const auto& r) { return std::vector<Marks>{{&r.unread, &r}}; };
  if (root == "channelcfg") {
    load(
        std::make_unique<ChannelCfg>(), [&](ChannelCfg& r) { loader.LoadChannelCfg(e, r); },
        [&](const ChannelCfg& r, std::string& t) { saver.SaveConfChannel(r, t); },
        [](const ChannelCfg& r) {
          return std::vector<Marks>{{&r.unread, &r},
                                    {&r.recordDriven.unread, &r.recordDriven},
                                    {&r.recordParam.unread, &r.recordParam},
                                    {&r.pictureParam.unread, &r.pictureParam},
                                    {&r.recordScheme.unread, &r.recordScheme},
                                    {&r.pictureScheme.unread, &r.pictureScheme}};
        });
  } else if (root == "network") {
    load(
        std::make_unique<NetworkCfg>(), [&](NetworkCfg& r) { loader.LoadConfNetwork(e, r); },
        [&](const NetworkCfg& r, std::string& t) { saver.SaveConfNetwork(r, t); }, one);
  } else if (root == "DDNS") {
    load(
        std::make_unique<DdnsCfg>(), [&](DdnsCfg& r) { loader.LoadConfDdns(e, r); },
        [&](const DdnsCfg& r, std::string& t) { saver.SaveConfDdns(r, t); }, one);
  } else if (root == "NTP") {
    load(
        std::make_unique<NtpCfg>(), [&](NtpCfg& r) { loader.LoadConfNtp(e, r); },
        [&](const NtpCfg& r, std::string& t) { saver.SaveConfNtp(r, t); }, one);
  } else if (root == "email") {
    load(
        std::make_unique<EmailCfg>(), [&](EmailCfg& r) { loader.LoadConfEmail(e, r); },
        [&](const EmailCfg& r, std::string& t) { saver.SaveConfEmail(r, t); }, one);
  } else if (root == "managehosts") {
    load(
        std::make_unique<ManageHostsCfg>(), [&](ManageHostsCfg& r) { loader.LoadConfManageHosts(e, r); },
        [&](const ManageHostsCfg& r, std::string& t) { saver.SaveConfManageHosts(r, t); }, one);
  } else if (root == "systemparam") {
    load(
        std::make_unique<SystemParam>(), [&](SystemParam& r) { loader.LoadSystemParam(e, r); },
        [&](const SystemParam& r, std::string& t) { saver.SaveConfSystemParam(r, t); }, one);
  } else if (root == "systemmanage") {
    load(
        std::make_unique<SystemManage>(), [&](SystemManage& r) { loader.LoadSystemManage(e, r); },
        [](const SystemManage&, std::string& t) { t.clear(); }, one);  // never sent
  } else if (root == "usercfg") {
    load(
        std::make_unique<UserCfg>(), [&](UserCfg& r) { loader.LoadUserCfg(e, r); },
        [&](const UserCfg& r, std::string& t) { saver.SaveConfUserCfg(r, t); }, one);
  } else if (root == "common") {
    load(
        std::make_unique<CommonCfg>(), [&](CommonCfg& r) { loader.LoadCommon(e, r); },
        [&](const CommonCfg& r, std::string& t) { saver.SaveConfCommon(r, t); }, one);
  } else if (root == "AlarmLinkage") {
    load(
        std::make_unique<AlarmLinkage>(), [&](AlarmLinkage& r) { loader.LoadAlarmLinkage(e, r); },
        [&](const AlarmLinkage& r, std::string& t) { saver.SaveConfAlarmLinkage(r, t); }, one);
  } else if (root == "IPCChannelParam") {
    load(
        std::make_unique<IpcChannelTable>(), [&](IpcChannelTable& r) { loader.LoadConfIPCChannel(e, r); },
        [&](const IpcChannelTable& r, std::string& t) { saver.SaveConfIPCChannel(r, t); }, one);
  } else if (root == "RecordDriven") {
    load(
        std::make_unique<RecordDrivenList>(), [&](RecordDrivenList& r) { loader.LoadRecordDriven(e, r); },
        [&](const RecordDrivenList& r, std::string& t) { saver.SaveConfRecordDriven(r, t); }, one);
  } else {
    ADD_FAILURE() << "no loader for " << root;
  }
  return out;
}

std::string Canonical(const std::string& text) {
  TiXmlDocument doc;
  if (!ParseXmlText(text, doc) || doc.RootElement() == nullptr) return "(no XML) " + text;
  return CanonicalXml(doc.RootElement());
}

// The number a field of `size` bytes holds (little-endian, as stored).
uint64_t StoredNumber(const std::vector<unsigned char>& bytes, size_t offset, size_t size) {
  uint64_t value = 0;
  for (size_t i = size; i-- > 0;) value = value << 8 | bytes[offset + i];
  return value;
}

// The field that `rule` reads, as the load of the well-formed section holds
// it at `range`: what the NVR sent there.
void ExpectFieldHoldsSent(const FieldRule& rule, const char* sent, const Loaded& loaded,
                          std::pair<size_t, size_t> range) {
  const auto [offset, size] = range;
  ASSERT_NE(sent, nullptr) << "the fixture sends " << rule.attribute;
  switch (rule.form) {
    case FieldForm::kNumber:
    case FieldForm::kWord: {
      const std::optional<int64_t> value = [&] {
        TiXmlElement e("e");
        e.SetAttribute(rule.attribute, sent);
        FieldRule wide = rule;
        wide.widenBy = nullptr;
        wide.high = rule.wideHigh > rule.high ? rule.wideHigh : rule.high;
        return RuleNumber(&e, wide);
      }();
      ASSERT_TRUE(value.has_value()) << sent;
      const std::string name = rule.attribute;
      if (size == 6 && name.size() == 2 && name[0] == 'a') {  // one byte of a hardware address
        EXPECT_EQ(loaded.bytes[offset + static_cast<size_t>(name[1] - '0')], *value);
        return;
      }
      ASSERT_TRUE(size == 1 || size == 2 || size == 4 || size == 8) << size;
      const uint64_t mask = size == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1;
      EXPECT_EQ(StoredNumber(loaded.bytes, offset, size), static_cast<uint64_t>(*value) & mask);
      return;
    }
    case FieldForm::kText:
      if (rule.low == rule.high) {  // a schedule: its cells
        EXPECT_EQ(size, static_cast<size_t>(rule.low) * sizeof(SchedCell));
        return;
      }
      EXPECT_EQ(size, static_cast<size_t>(rule.high) + 1);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded.bytes.data() + offset)), sent);
      return;
    case FieldForm::kAddress: {
      in_addr address{};
      ASSERT_EQ(inet_pton(AF_INET, sent, &address), 1) << sent;
      ASSERT_EQ(size, 4u);
      EXPECT_EQ(StoredNumber(loaded.bytes, offset, size), address.s_addr);
      return;
    }
  }
}

// The elements `rule` reads in the section: every one its path reaches, the
// rows of a list each.
std::vector<TiXmlElement*> RuleElements(TiXmlElement* root, const FieldRule& rule) {
  std::vector<TiXmlElement*> elements;
  TiXmlElement* first = odd_fields::RuleElement(root, rule);
  if (first == nullptr) return elements;
  for (TiXmlElement* e = first; e != nullptr; e = e->NextSiblingElement(first->ValueStr())) {
    if (rule.AppliesTo(e)) elements.push_back(e);
  }
  return elements;
}

// Another field of the section that can be edited: a number, of another
// rule or of another row, with a value one step from the one sent; the edit
// as the odd text with that value, or nothing when there is none whose load
// changes the record.
std::optional<std::string> EditOfAnotherField(const std::string& root, const std::string& oddText, const FieldRule& odd,
                                              const Loaded& oddLoaded, std::span<const FieldRule> rules) {
  TiXmlDocument oddDoc;
  ParseXmlText(oddText, oddDoc);
  const TiXmlElement* oddElement = odd_fields::RuleElement(oddDoc.RootElement(), odd);
  for (const FieldRule& other : rules) {
    if (other.form != FieldForm::kNumber) continue;
    const size_t rows = RuleElements(oddDoc.RootElement(), other).size();
    for (size_t row = 0; row < rows; ++row) {
      TiXmlDocument doc;
      ParseXmlText(oddText, doc);
      TiXmlElement* e = RuleElements(doc.RootElement(), other)[row];
      if (&other == &odd && row == 0 && e->ValueStr() == oddElement->ValueStr()) continue;
      const std::optional<int64_t> value = RuleNumber(e, other);
      if (!value.has_value() || other.low >= other.High(e)) continue;
      e->SetAttribute(other.attribute, std::to_string(*value < other.High(e) ? *value + 1 : *value - 1).c_str());
      const std::string edited = PrintSectionText(new TiXmlElement(*doc.RootElement()));
      if (Load(root, edited).bytes != oddLoaded.bytes) return edited;  // a field of its own, read
    }
  }
  return std::nullopt;
}

class EveryField : public ::testing::TestWithParam<SectionFieldRules> {};

}  // namespace

TEST_P(EveryField, OddFormsAreNotReadAloneAndGoBackAsTheNvrHadThem) {
  const SectionFieldRules& section = GetParam();
  const std::string fixture = odd_fields::SectionFixture(section.root);
  ASSERT_FALSE(fixture.empty());
  const Loaded sent = Load(section.root, fixture);
  ASSERT_TRUE(sent.unread.empty()) << "the fixture holds what every rule takes";
  TiXmlDocument sentDoc;
  ASSERT_TRUE(ParseXmlText(fixture, sentDoc));

  int cases = 0;
  for (const FieldRule& rule : section.rules) {
    const TiXmlElement* element = odd_fields::RuleElement(sentDoc.RootElement(), rule);
    ASSERT_NE(element, nullptr) << "the fixture holds an element for " << rule.path << "@" << rule.attribute;
    for (const OddForm& form : odd_fields::OddForms(rule, element)) {
      SCOPED_TRACE(std::string(section.root) + " " + rule.path + "@" + rule.attribute + ": " + form.name);
      ++cases;
      const std::string oddText = odd_fields::WithOddForm(fixture, rule, form);
      const Loaded odd = Load(section.root, oddText);

      // That field alone is not read (with the fields its value decides, if
      // any), and where it lies the well-formed section holds what the NVR
      // sent there; every other byte is as sent.
      ASSERT_FALSE(odd.unread.empty()) << "the field is not read";
      if (rule.decides == nullptr) {
        ASSERT_EQ(odd.unread.size(), 1u) << "one field, and one only, not read";
      }
      ExpectFieldHoldsSent(rule, element->Attribute(rule.attribute), sent, odd.unread.front());
      const auto marked = [&](size_t i) {
        for (const auto& [offset, size] : odd.unread) {
          if (i >= offset && i < offset + size) return true;
        }
        return false;
      };
      for (size_t i = 0; i < sent.bytes.size(); ++i) {
        if (!marked(i) && odd.bytes[i] != sent.bytes[i]) {
          ADD_FAILURE() << "byte " << i << " of the record differs from the well-formed section's";
          break;
        }
      }
      if (section.section < 0) continue;  // read, never sent

      // OK with no edit: the section goes back as the NVR had it.
      NvrLoadedSections loaded;
      const std::string nvrText = PrintSectionText([&] {
        TiXmlDocument doc;
        ParseXmlText(oddText, doc);
        return new TiXmlElement(*doc.RootElement());
      }());
      loaded.Mark(section.section, true);
      loaded.Keep(section.section, nvrText, odd.written, true);
      EXPECT_EQ(loaded.TextToSend(section.section, odd.written), nvrText);

      // An edit of another field reaches the NVR; the odd field goes back as it came.
      const std::optional<std::string> edited = EditOfAnotherField(section.root, oddText, rule, odd, section.rules);
      ASSERT_TRUE(edited.has_value()) << "another field to edit";
      const Loaded mine = Load(section.root, *edited);
      EXPECT_EQ(Canonical(loaded.TextToSend(section.section, mine.written)), Canonical(*edited));
    }
  }
  EXPECT_GT(cases, 0);
}

INSTANTIATE_TEST_SUITE_P(Sections, EveryField,
                         ::testing::ValuesIn(AllSectionFieldRules().begin(), AllSectionFieldRules().end()),
                         [](const ::testing::TestParamInfo<SectionFieldRules>& info) {
                           return std::string(info.param.root);
                         });
