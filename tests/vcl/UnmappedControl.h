// A control class that no widgetset knows, for the peer maps' error.
#pragma once
#include <gtest/gtest.h>

#include "vcl/Forms.h"

class TFoo : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  String ClassName() const override { return "TFoo"; }
};

// Shows a form holding a TFoo: the widgetset refuses it, naming its own kind and the class.
inline void ExpectNoPeerForTFoo(TForm& form, const String& widgetset) {
  auto* foo = new TFoo(&form);
  foo->SetParent(&form);
  try {
    form.Show();
    ADD_FAILURE() << "a TFoo got a peer";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "The " + widgetset + " widgetset has no peer for TFoo");
  }
  delete foo;
}
