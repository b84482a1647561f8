brevora_fuzz(basecheck msgbase)
