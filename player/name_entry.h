// name_entry.h -- the introduction screen and the entry of the pupil's names.
#pragma once

// Shows the introduction and asks for the last name, then the first name, into `player`.
void AskPlayerName();
// The case rules of the entry: the last name in capitals, the first name capitalised.
void UppercaseLastName(char* name);
void CapitaliseFirstName(char* name);
