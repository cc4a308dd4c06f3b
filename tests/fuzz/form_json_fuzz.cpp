// The form message (server message 8) read into its questions, and answers
// to them, as the answer boxes' filters let them through, encoded for the
// server.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/require.hpp"
#include "ui/message_readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   auto const form = ui::read_form_message(data, size);
   if (!form)
      return 0;
   require(!form->questions.empty());

   // Each question answered with its own text, filtered as its box would.
   std::vector<ui::form_answer> answers;
   std::size_t expected = 0;
   for (auto const& question : form->questions) {
      std::string text = question.text;
      if (question.number) {
         text = ui::filter_decimal_text(text);
         require(text.find_first_not_of("0123456789,.") == std::string::npos);
         expected += 4;
      } else {
         if (auto shorter = ui::filter_answer_text(text))
            text = *shorter;
         require(text.size() <= ui::max_text_answer);
         expected += 1 + text.size();
      }
      answers.push_back({question.number, std::move(text)});
   }
   auto const encoded = ui::encode_form_answers(answers);
   using status = ui::form_encoding_status;
   if (encoded.status == status::ok)
      require(encoded.payload.size() == expected && expected <= 65535);
   else
      require(encoded.payload.empty());
   require(encoded.status != status::too_long || expected > 65535);
   require((encoded.status == status::ok || encoded.status == status::no_number) ==
           ui::form_refusal_text(encoded.status).empty());
   return 0;
}
