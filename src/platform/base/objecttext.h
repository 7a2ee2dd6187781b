#pragma once

class QIODevice;

// Conversions between the binary component stream and its text form, working on the stream's
// syntax alone: no class needs to be registered. Each converts ONE object ("TPF0" and one object
// record, or one "object ... end" block) from the input's current position and leaves the input
// just after it, so that a clipboard holding several objects is converted object after object.
// The output receives nothing when the conversion fails.
//
// The text form:
//   object Label1: TLabel            ("inherited" / "inline" instead of "object"; " [n]" for a
//     Left = 8                        child position)
//     Caption = 'It''s'#13#10'done'   strings: '' for a quote, #nn for control characters,
//     Font.Style = [fsBold]           #nnnn beyond U+00FF in wide strings, long strings split
//     Lines.Strings = (               into "+"-continued chunks of 64 characters
//       'one'
//       'two')
//     Data = {0A0B0C}                 binary as hexadecimal, 32 bytes a line
//     Columns = <
//       item
//         Width = 40
//       end>
//     Ratio = 1.5                     floats with '.', suffix s (single), c (currency, the
//   end                               stored integer), d (date); two-space indent, CR LF
//
// Text -> binary picks the value types the writer picks (the smallest integer type, vaString up
// to 255 characters, vaLString beyond, vaWString when a character is beyond U+00FF, vaExtended for
// a number with a point), so binary -> text -> binary gives the same bytes for every stream the
// writer produces.
//
// Errors: EReadError (binary input, with the offset) and EParserError (text input, with the line
// and the token).
void ObjectBinaryToText(QIODevice& input, QIODevice& output);
void ObjectTextToBinary(QIODevice& input, QIODevice& output);
// The same with the resource header of report files (componentresource.h) on the binary side.
void ObjectResourceToText(QIODevice& input, QIODevice& output);
void ObjectTextToResource(QIODevice& input, QIODevice& output);
