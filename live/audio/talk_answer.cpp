/*
 * Reads the audio parameters a device sends back when a talk starts, and judges whether a player
 * can use them.
 */
#include "live/audio/talk_answer.h"

#include <tinyxml.h>

#include <cstdlib>
#include <string>

#include "platform/text/bounded_xml.h"

namespace talk {
namespace {

void ReadInt(const TiXmlElement* element, const char* name, int* value) {
  // A missing attribute keeps the current value; a non-numeric one reads as 0, which IsPlayable
  // then rejects.
  if (const char* text = element->Attribute(name)) *value = std::atoi(text);
}

void ReadStartResponse(const TiXmlElement* response, AudioParams* params) {
  if (const char* codec = response->Attribute("AudioCodec")) {
    // A codec name containing AAC gives type 1, and any other name gives 0.
    params->audioType = std::string_view(codec).find("AAC") != std::string_view::npos ? 1 : 0;
  }
  ReadInt(response, "Samplerate", &params->sampleRate);
  ReadInt(response, "BitsPerSample", &params->bitsPerSample);
  ReadInt(response, "Channels", &params->channels);
}

}  // namespace

std::optional<AudioParams> ParseTalkAnswer(std::string_view text) {
  TiXmlDocument doc;
  ParseBoundedXml(doc, std::string(text).c_str(), "a device's talk answer");
  // Unparsable text or a document without a root gives no result; a root without RA_START_RESPONSE
  // gives a default AudioParams.
  if (doc.Error() || !doc.RootElement()) return std::nullopt;
  AudioParams params;
  for (const TiXmlElement* body = doc.RootElement()->FirstChildElement("MESSAGE_BODY"); body != nullptr;
       body = body->NextSiblingElement("MESSAGE_BODY")) {
    for (const TiXmlElement* response = body->FirstChildElement("RA_START_RESPONSE"); response != nullptr;
         response = response->NextSiblingElement("RA_START_RESPONSE")) {
      // Every response under every MESSAGE_BODY is read in turn, so a later response overwrites
      // the fields an earlier one set.
      ReadStartResponse(response, &params);
    }
  }
  return params;
}

bool IsPlayable(const AudioParams& params) {
  // For example, 8000 Hz with 16 bits and 1 channel passes, while 8-bit samples or 9 channels
  // fail.
  return params.sampleRate > 0 && params.sampleRate <= 192000 && params.bitsPerSample == 16 && params.channels >= 1 &&
         params.channels <= 8;
}

}  // namespace talk
