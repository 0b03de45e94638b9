#pragma once

// The JSON library: values, text output, parser and stream writer.
#include "JsonChars.h"
#include "JsonDateTime.h"
#include "JsonError.h"
#include "JsonParser.h"
#include "JsonStream.h"
#include "JsonText.h"
#include "JsonValue.h"
#include "JsonWriter.h"
