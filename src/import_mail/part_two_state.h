#pragma once
// State that the rule, task, e-mail and text steps keep for the length of a
// run (lookup queries, internal link tables, the link log). Made on first use
// through TdmMailImport::PartTwo() and freed with the module.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "convert/email_address.h"
#include "import_mail/customer_addresses.h"
#include "import_mail/link_log.h"
#include "import_mail/rtf_body.h"

namespace nv {

struct PartTwoState {
  // Customer addresses of the target (ART "K") by number; made on first use.
  std::unique_ptr<CustomerAddresses> customerAddresses;
  // The run's one address list.
  TosEMailAddressList addressList;
  // The step before the RTF conversion; passes the RTF on unchanged.
  std::unique_ptr<RichEditRoundTrip> richEdit = std::make_unique<PassThroughRichEdit>();
  // The link log, head written with the first entry of the run.
  std::unique_ptr<LinkLogWriter> linkLog;
  // What the body conversions cost in this run (for the benchmark's figures).
  struct ConversionStats {
    int64_t bodies = 0;         // e-mail bodies read (any format)
    int64_t bodyBytes = 0;      // their size as stored
    double seconds = 0;         // spent converting RTF to HTML and HTML to text
    double cpuSeconds = 0;      // the same in processor time of the converting thread
  } conversion;
  // The internal e-mail link tables' size at their largest (both tables with
  // the room reserved for them), for the benchmark's memory figures.
  int64_t mailLinkBytes = 0;
  // Source of the random GUIDs of new calendar events.
  std::mt19937_64 guidRandom{std::random_device{}()};
};

}  // namespace nv
