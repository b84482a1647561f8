brevora_fuzz(reader reader)
