// The form description parser and the builder that turns a parsed form into controls.
#include "FormReader.h"

#include <cctype>
#include <map>
#include <memory>

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"

namespace {

// Turns the text of a form description into live controls in two stages. Lexer cuts the text into
// tokens and Parser builds a tree of TDescribedObject from them, without touching any control.
// Builder then walks that tree, creating controls, binding them to the form's published fields and
// setting their properties; references between controls wait until all of them exist. The first
// fault at either stage ends the work through Fail, with the line it concerns.
[[noreturn]] void Fail(int line, const String& what) {
  throw Exception("Form description, line " + std::to_string(line) + ": " + what);
}

using Factory = TControl* (*)(TComponent* owner);

// Gives the constructors of different classes one plain function signature, so that a table can
// hold them.
template <class C>
TControl* Make(TComponent* owner) {
  return new C(owner);
}

// The classes a description may name, apart from the form's own. The lookup is case-sensitive,
// unlike that of the keywords. The table is built on first use.
const std::map<String, Factory>& ControlClasses() {
  static const std::map<String, Factory> classes = {
      {"TButton", &Make<TButton>},     {"TEdit", &Make<TEdit>},         {"TLabel", &Make<TLabel>},
      {"TPaintBox", &Make<TPaintBox>}, {"TTrackBar", &Make<TTrackBar>},
  };
  return classes;
}

struct Token {
  enum TKind { End, Name, Number, Text, Symbol } Kind = End;
  String Str;  // Name, Text, or the Symbol's character
  long long Int = 0;
  int Line = 1;
};

// Splits the text into tokens. Strings are decoded here: 'it''s' and #13#10 runs, joined
// when written next to each other.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // The first character decides the kind of token. At the end of the text this returns an End
  // token, and does so again on further calls, so the parser may look at the end repeatedly.
  Token Next() {
    SkipBlanks();
    Token t;
    t.Line = line_;
    if (pos_ >= text_.size()) return t;
    const char c = text_[pos_];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t.Kind = Token::Name;
      // Dots are taken in, so a dotted name such as A.B arrives as one token; ExpectName turns it
      // down where a plain name is required.
      while (pos_ < text_.size() && (IsNameChar(text_[pos_]) || text_[pos_] == '.')) {
        t.Str += text_[pos_++];
      }
      if (t.Str.back() == '.') Fail(line_, "a name cannot end with '.'");
      return t;
    }
    // A sign belongs to a number only when a digit or '$' follows directly. Otherwise '+' falls
    // through to the symbols, where it joins strings.
    const bool signedNumber =
        (c == '-' || c == '+') && pos_ + 1 < text_.size() &&
        (std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])) || text_[pos_ + 1] == '$');
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' || signedNumber) {
      return NumberToken(t);
    }
    if (c == '\'' || c == '#') {
      t.Kind = Token::Text;
      t.Str = TextRun();
      return t;
    }
    if (c == '=' || c == ':' || c == '[' || c == ']' || c == ',' || c == '+') {
      t.Kind = Token::Symbol;
      t.Str = String(1, c);
      ++pos_;
      return t;
    }
    if (c == '{' || c == '(' || c == '<') {
      Fail(line_, String("values starting with '") + c + "' are not supported");
    }
    // Such a byte is reported by its code: it may be a control character or one piece of a UTF-8
    // sequence, which would spoil the message.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      Fail(line_, "unexpected character code " + std::to_string(static_cast<unsigned char>(c)));
    }
    Fail(line_, String("unexpected character '") + c + "'");
  }

 private:
  static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  void SkipBlanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // Lines are counted here alone, which suffices because no token can contain a line break.
      // Counting just '\n' makes a CR LF pair one line.
      if (c == '\n') ++line_;
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
      ++pos_;
    }
  }

  Token NumberToken(Token t) {
    bool negative = false;
    if (text_[pos_] == '-' || text_[pos_] == '+') negative = text_[pos_++] == '-';
    const bool hex = pos_ < text_.size() && text_[pos_] == '$';
    if (hex) ++pos_;
    const int base = hex ? 16 : 10;
    unsigned long long value = 0;
    std::size_t digits = 0;
    while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
      const char d = text_[pos_];
      // The loop condition admits a to f in both bases, so a decimal number has to stop at them
      // itself.
      if (!hex && !std::isdigit(static_cast<unsigned char>(d))) break;
      const int v = std::isdigit(static_cast<unsigned char>(d))
                        ? d - '0'
                        : std::tolower(static_cast<unsigned char>(d)) - 'a' + 10;
      value = value * base + v;
      // Checked after each digit, so the value before the next multiplication is at most 32 bits
      // wide and the 64-bit sum cannot overflow. $FF goes 15, then 15 * 16 + 15 = 255.
      if (value > 0xFFFFFFFFull) Fail(line_, "number too large");
      ++pos_;
      ++digits;
    }
    if (digits == 0) Fail(line_, "a number needs digits");
    // Refuses what would otherwise split into two tokens: 12ab, or a fraction such as 1.5.
    if (pos_ < text_.size() && (IsNameChar(text_[pos_]) || text_[pos_] == '.')) {
      Fail(line_, "malformed number");
    }
    t.Kind = Token::Number;
    // The sign is applied after widening, so results run from -4294967295 to 4294967295. Whether
    // one fits an int is left to IntegerValue.
    t.Int = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
    return t;
  }

  // A run of quoted parts and #code characters, with no blanks between them.
  String TextRun() {
    // Each pass of the outer loop adds one quoted part or one coded character: 'a'#66'c' gives
    // aBc.
    String out;
    for (;;) {
      if (pos_ < text_.size() && text_[pos_] == '\'') {
        ++pos_;
        for (;;) {
          // A quoted part must close on its own line. Without this test a forgotten apostrophe
          // would swallow the lines below it, and the error would point far from its cause.
          if (pos_ >= text_.size() || text_[pos_] == '\n') Fail(line_, "unterminated string");
          const char c = text_[pos_++];
          if (c == '\'') {
            // An apostrophe closes the part unless another follows at once. So '' is an empty
            // string, and '''' is a single apostrophe.
            if (pos_ < text_.size() && text_[pos_] == '\'') {
              out += '\'';
              ++pos_;
              continue;
            }
            break;
          }
          out += c;
        }
      } else if (pos_ < text_.size() && text_[pos_] == '#') {
        ++pos_;
        unsigned long code = 0;
        std::size_t digits = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
          code = code * 10 + (text_[pos_++] - '0');
          // Testing inside the loop keeps code small enough that the next multiplication by ten
          // cannot overflow, even where unsigned long has 32 bits.
          if (code > 0x10FFFF) Fail(line_, "character code too large");
          ++digits;
        }
        if (digits == 0) Fail(line_, "'#' needs a character code");
        // Surrogates have no valid UTF-8 form. A character beyond U+FFFF is written as one code,
        // such as #128512, not as a pair.
        if (code >= 0xD800 && code <= 0xDFFF) Fail(line_, "character code is a surrogate");
        AppendUtf8(out, static_cast<char32_t>(code));
      } else {
        return out;
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// A recursive-descent parser with one token of lookahead. tok_ holds the next token not yet used;
// the constructor loads the first, and each method leaves tok_ just past what it has read.
class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text) { Advance(); }

  TDescribedObject Document() {
    TDescribedObject root = Object(0);
    if (tok_.Kind != Token::End) Fail(tok_.Line, "text after the last 'end'");
    return root;
  }

 private:
  // Nesting deeper than this is surely not a form, and would only exhaust the stack.
  static constexpr int MaxDepth = 32;

  void Advance() { tok_ = lexer_.Next(); }
  // The word must be given in lower case, since only the token is lowered. Keywords thus match in
  // any case, while names keep their spelling.
  bool IsName(const char* word) const {
    return tok_.Kind == Token::Name && Lower(tok_.Str) == word;
  }
  bool IsSymbol(char c) const { return tok_.Kind == Token::Symbol && tok_.Str[0] == c; }
  static String Lower(String s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  void Expect(char c) {
    if (!IsSymbol(c)) Fail(tok_.Line, String("expected '") + c + "'");
    Advance();
  }
  String ExpectName(const char* what) {
    if (tok_.Kind != Token::Name || tok_.Str.find('.') != String::npos) {
      Fail(tok_.Line, String("expected ") + what);
    }
    // Copied before Advance, which overwrites tok_.
    String s = tok_.Str;
    Advance();
    return s;
  }

  TDescribedObject Object(int depth) {
    // The form itself is at depth 0, so 33 levels are accepted and the next one is refused.
    if (depth > MaxDepth) Fail(tok_.Line, "objects nested too deeply");
    if (!IsName("object")) Fail(tok_.Line, "expected 'object'");
    TDescribedObject obj;
    obj.Line = tok_.Line;
    Advance();
    obj.Name = ExpectName("the object's name");
    Expect(':');
    obj.ClassName = ExpectName("the object's class");
    for (;;) {
      // Keywords arrive as ordinary Name tokens, so they have to be tested before the property
      // case below, which would take them for property names.
      if (IsName("end")) {
        Advance();
        return obj;
      }
      if (IsName("object")) {
        obj.Children.push_back(Object(depth + 1));
        continue;
      }
      if (IsName("inherited") || IsName("inline")) {
        Fail(tok_.Line, "'" + tok_.Str + "' forms are not supported");
      }
      if (tok_.Kind != Token::Name) {
        Fail(tok_.Line, tok_.Kind == Token::End ? "missing 'end'" : "expected a property name");
      }
      TDescribedProperty prop;
      // Read straight from the token rather than through ExpectName, so a dotted property name
      // gets through to the builder.
      prop.Name = tok_.Str;
      Advance();
      Expect('=');
      prop.Value = Value();
      obj.Properties.push_back(std::move(prop));
    }
  }

  TPropertyValue Value() {
    TPropertyValue v;
    v.Line = tok_.Line;
    switch (tok_.Kind) {
      case Token::Number:
        v.Kind = TPropertyValue::Integer;
        v.Int = tok_.Int;
        Advance();
        return v;
      case Token::Text:
        v.Kind = TPropertyValue::Text;
        v.Str = tok_.Str;
        Advance();
        // Long texts are written as 'part one' + 'part two', possibly over several lines.
        while (IsSymbol('+')) {
          Advance();
          if (tok_.Kind != Token::Text) Fail(tok_.Line, "expected a string after '+'");
          v.Str += tok_.Str;
          Advance();
        }
        return v;
      case Token::Name:
        // True and False in any case become Booleans, so neither can serve as an identifier value.
        if (Lower(tok_.Str) == "true" || Lower(tok_.Str) == "false") {
          v.Kind = TPropertyValue::Boolean;
          v.Bool = Lower(tok_.Str) == "true";
        } else {
          v.Kind = TPropertyValue::Identifier;
          v.Str = tok_.Str;
        }
        Advance();
        return v;
      case Token::Symbol:
        if (IsSymbol('[')) {
          v.Kind = TPropertyValue::Set;
          Advance();
          // Lets [] stand for an empty set. After a comma another element is required, so [a,] is
          // refused.
          if (!IsSymbol(']')) {
            for (;;) {
              v.Items.push_back(ExpectName("a set element"));
              if (IsSymbol(']')) break;
              Expect(',');
            }
          }
          Advance();
          return v;
        }
        break;
      case Token::End:
        Fail(tok_.Line, "missing value");
    }
    Fail(tok_.Line, "expected a value");
  }

  Lexer lexer_;
  Token tok_;
};

// Applies a parsed description to a form: properties, then controls in the order written.
class Builder {
 public:
  Builder(TWinControl& form, const TPublished& published) : form_(form), published_(published) {}

  void Read(const TDescribedObject& root) {
    // Checked before anything is changed, so a description of another class leaves the form
    // untouched.
    if (root.ClassName != form_.ClassName()) {
      Fail(root.Line, "the form is of class " + form_.ClassName() + ", not " + root.ClassName);
    }
    form_.Name = root.Name;
    Apply(form_, root);
    ResolveReferences();
    // The form's code relies on every published field: a control missing from the
    // description is as much a fault as one the form does not know.
    for (const TPublishedField& f : published_.Fields) {
      if (!form_.FindComponent(f.Name)) {
        Fail(root.Line, "no control for the form's field " + f.Name);
      }
    }
  }

 private:
  void Apply(TControl& control, const TDescribedObject& obj) {
    // The parser keeps properties and children in separate lists, so an object's properties are
    // set before its children are created, even if the text mixes them.
    for (const TDescribedProperty& p : obj.Properties) SetOne(control, obj, p);
    for (const TDescribedObject& child : obj.Children) Create(control, child);
  }

  void SetOne(TControl& control, const TDescribedObject& obj, const TDescribedProperty& p) {
    // A name is tried as an event, then as a reference, then as a plain property. The first two
    // need an identifier as their value, and the event's method must be among those the form
    // publishes.
    if (TNotifyEvent* slot = control.EventSlot(p.Name)) {
      if (p.Value.Kind != TPropertyValue::Identifier) {
        Fail(p.Value.Line, p.Name + " needs the name of a method");
      }
      for (const TPublishedMethod& m : published_.Methods) {
        if (m.Name == p.Value.Str) {
          *slot = m.Make(form_);
          return;
        }
      }
      Fail(p.Value.Line, "the form has no method " + p.Value.Str);
    }
    if (TReferenceSetter setter = control.ReferenceProperty(p.Name)) {
      if (p.Value.Kind != TPropertyValue::Identifier) {
        Fail(p.Value.Line, p.Name + " needs the name of a control");
      }
      // Just noted here, with the line, because the control it names may not have been created
      // yet.
      references_.push_back({std::move(setter), obj.Name, p.Value.Str, p.Value.Line});
      return;
    }
    bool known = false;
    try {
      known = control.SetProperty(p.Name, p.Value);
    } catch (const Exception& e) {
      Fail(p.Value.Line, obj.Name + ": " + e.Message);
    }
    if (!known) Fail(p.Value.Line, obj.ClassName + " has no property " + p.Name);
  }

  void Create(TControl& parent, const TDescribedObject& obj) {
    const auto cls = ControlClasses().find(obj.ClassName);
    if (cls == ControlClasses().end()) Fail(obj.Line, "unknown class " + obj.ClassName);
    auto* container = dynamic_cast<TWinControl*>(&parent);
    if (!container) Fail(obj.Line, parent.Name + " cannot hold controls");
    // The form owns controls at every depth, so this one lookup makes names unique across the
    // whole form, not just within a parent.
    if (form_.FindComponent(obj.Name)) Fail(obj.Line, "a second control named " + obj.Name);

    const TPublishedField* field = nullptr;
    for (const TPublishedField& f : published_.Fields) {
      if (f.Name == obj.Name) field = &f;
    }
    // Up to here nothing has been created, so these refusals leave no stray control behind.
    if (!field) Fail(obj.Line, "the form has no field " + obj.Name);

    TControl* control = cls->second(&form_);  // owned by the form from here on
    control->Name = obj.Name;
    control->SetParent(container);
    if (!field->Bind(form_, control)) {
      Fail(obj.Line, "the field " + obj.Name + " is not of class " + obj.ClassName);
    }
    // Recursion: objects nested in this one get the new control as their parent, though the form
    // stays their owner.
    Apply(*control, obj);
  }

  // A property naming a control, set once every control of the form exists.
  struct Reference {
    TReferenceSetter Set;
    String Object;  // whose property it is
    String Target;  // the name it gives
    int Line = 0;
  };

  void ResolveReferences() {
    for (const Reference& r : references_) {
      TComponent* target = form_.FindComponent(r.Target);
      if (!target) Fail(r.Line, r.Object + ": the form has no control named " + r.Target);
      try {
        r.Set(target);
      } catch (const Exception& e) {
        Fail(r.Line, r.Object + ": " + e.Message);
      }
    }
  }

  TWinControl& form_;
  const TPublished& published_;
  std::vector<Reference> references_;
};

}  // namespace

// Finds faults of syntax only. Unknown classes, properties or methods come to light in BuildForm.
TDescribedObject ParseFormDescription(std::string_view text) { return Parser(text).Document(); }

// Nothing is rolled back when this throws: properties already set stay set, and controls already
// made remain with the form, which destroys them.
void BuildForm(TWinControl& form, const TDescribedObject& root, const TPublished& published) {
  Builder(form, published).Read(root);
}
